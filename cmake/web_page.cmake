# The browser page: one self-contained HTML file around picprobe.wasm, the module
# embedded, so that it opens from disk with no network and from any static host.
set(web_sources web/page_body.html web/page.css web/wasi_host.js web/report.js web/page.js)
list(TRANSFORM web_sources PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/picprobe.html
  COMMAND sh ${PROJECT_SOURCE_DIR}/web/build_page.sh $<TARGET_FILE:picprobe>
          ${PROJECT_BINARY_DIR}/picprobe.html ${web_sources}
  DEPENDS picprobe ${PROJECT_SOURCE_DIR}/web/build_page.sh ${web_sources}
  COMMENT "Building the browser page picprobe.html"
  VERBATIM)
add_custom_target(picprobe_page ALL DEPENDS ${PROJECT_BINARY_DIR}/picprobe.html)

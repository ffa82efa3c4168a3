# The browser page: one self-contained HTML file around picprobe.wasm, the module
# embedded, so that it opens from disk with no network and from any static host.
# Each list of modules in the order inlined: the workers' script, then the page's.
set(web_parts web/page_body.html web/page.css)
set(web_worker_modules web/wasi_host.js web/report.js web/program_worker.js)
set(web_page_modules web/wasi_host.js web/report.js web/first_bytes.js web/program_pool.js web/reading.js
                      web/table.js web/timeline.js web/picture_view.js web/page.js)
foreach(list web_parts web_worker_modules web_page_modules)
  list(TRANSFORM ${list} PREPEND ${PROJECT_SOURCE_DIR}/)
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/picprobe.html
  COMMAND sh ${PROJECT_SOURCE_DIR}/web/build_page.sh $<TARGET_FILE:picprobe>
          ${PROJECT_BINARY_DIR}/picprobe.html ${web_parts} ${web_worker_modules} -- ${web_page_modules}
  DEPENDS picprobe ${PROJECT_SOURCE_DIR}/web/build_page.sh ${web_parts} ${web_worker_modules}
          ${web_page_modules}
  COMMENT "Building the browser page picprobe.html"
  VERBATIM)
add_custom_target(picprobe_page ALL DEPENDS ${PROJECT_BINARY_DIR}/picprobe.html)

# A test that only says why part of a leg did not run: skipped. Under CI, a reason that
# leaves the leg with no case at all fails instead (NO_CASE).
function(skipped_test name reason)
  set(under_ci 77)
  if("NO_CASE" IN_LIST ARGN)
    set(under_ci 1)
  endif()
  add_test(NAME ${name}
           COMMAND sh -c "echo \"$1\"; if [ \"$CI\" = true ]; then exit $2; fi; exit 77" sh
                   "${reason}" ${under_ci})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

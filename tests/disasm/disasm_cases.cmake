# Golden listings through corvex-dump --listing: one test per disasm-cases/*.case file, compared with
# the .txt beside it (disasm-cases/run.py; QDX_UPDATE_GOLDEN=1 rewrites the .txt files).
file(GLOB disasm_cases CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/disasm-cases/*.case)
if(NOT disasm_cases)
  message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/disasm-cases holds no .case file")
endif()
foreach(case ${disasm_cases})
  get_filename_component(case_name ${case} NAME_WE)
  add_test(NAME disasm_case_${case_name}
           COMMAND ${QDX_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/disasm-cases/run.py
                   $<TARGET_FILE:corvex-dump> ${case} ${CMAKE_BINARY_DIR}/disasm-cases)
endforeach()

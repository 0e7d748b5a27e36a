# The programs that the tests run beside our own, found once for every test that needs them. Each one
# is required: a missing oracle stops the configure step with what to install, instead of leaving its
# checks out.

# One Python for every Python-driven test: the one that has the pefile module (Debian's
# python3-pefile belongs to the system interpreter; a python3 earlier on PATH, such as a pyenv one,
# usually lacks it). -DQDX_PYTHON3=... picks another, which must have pefile too.
if(QDX_PYTHON3)
  set(python_candidates ${QDX_PYTHON3})
else()
  find_program(qdx_path_python3 python3)
  set(python_candidates /usr/bin/python3 ${qdx_path_python3})
endif()
set(qdx_python3_found)
foreach(candidate ${python_candidates})
  if(EXISTS ${candidate})
    execute_process(COMMAND ${candidate} -c "import pefile" RESULT_VARIABLE no_pefile OUTPUT_QUIET ERROR_QUIET)
    if(no_pefile EQUAL 0)
      set(qdx_python3_found ${candidate})
      break()
    endif()
  endif()
endforeach()
if(NOT qdx_python3_found)
  message(FATAL_ERROR "No python3 with the pefile module (tried ${python_candidates}): install python3 "
                      "and python3-pefile (tools/install-deps.sh), or pass -DQDX_PYTHON3=... with pefile")
endif()
set(QDX_PYTHON3 ${qdx_python3_found} CACHE FILEPATH "The Python that runs the tests (with pefile)")

# GNU objdump that reads 32-bit PE files (binutils).
find_program(QDX_OBJDUMP objdump)
if(NOT QDX_OBJDUMP)
  message(FATAL_ERROR "objdump not found: install binutils (tools/install-deps.sh)")
endif()
execute_process(COMMAND ${QDX_OBJDUMP} -i OUTPUT_VARIABLE objdump_formats ERROR_QUIET)
if(NOT objdump_formats MATCHES "pei-i386")
  message(FATAL_ERROR "${QDX_OBJDUMP} does not read the pei-i386 format: install Debian's binutils")
endif()

# The cross compiler that builds the 32-bit code the disassembler is checked on.
find_program(QDX_MINGW32_GCC i686-w64-mingw32-gcc)
if(NOT QDX_MINGW32_GCC)
  message(FATAL_ERROR "i686-w64-mingw32-gcc not found: install gcc-mingw-w64-i686 (tools/install-deps.sh)")
endif()

# The package test: the Debian package tools (dpkg-shlibdeps for the package's dependencies, dpkg-deb
# to unpack it), lintian, desktop-file-validate, and setpriv, which runs the installed programs as an
# ordinary user when the tests run as root.
foreach(tool dpkg-shlibdeps dpkg-deb lintian desktop-file-validate setpriv)
  string(MAKE_C_IDENTIFIER "QDX_${tool}" var)
  string(TOUPPER ${var} var)
  find_program(${var} ${tool})
  if(NOT ${var})
    message(FATAL_ERROR "${tool} not found: install dpkg-dev, lintian, desktop-file-utils and util-linux "
                        "(tools/install-deps.sh)")
  endif()
endforeach()

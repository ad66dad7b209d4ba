# The text table is generated from one UTF-8 source per language
# (src/language/text/*.txt) into code page 1252 (and escaped) C++ strings.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QMX_TEXT_DIR ${CMAKE_SOURCE_DIR}/src/language/text)
set(QMX_TEXT_SOURCE ${CMAKE_BINARY_DIR}/generated/language/LanguageSource.cpp)
file(GLOB qmx_text_inputs CONFIGURE_DEPENDS ${QMX_TEXT_DIR}/*.txt)
add_custom_command(
  OUTPUT ${QMX_TEXT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/language
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/textgen/textgen.py ${QMX_TEXT_SOURCE} ${QMX_TEXT_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/textgen/textgen.py ${qmx_text_inputs}
  COMMENT "Generating the text table"
  VERBATIM)
target_sources(qmx_language PRIVATE ${QMX_TEXT_SOURCE})

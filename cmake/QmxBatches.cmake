# Compiling many small C++ files costs mostly the parse of the same headers
# again for each file. qmx_batch_sources groups the files of one folder into
# batches: each batch is one generated source that includes up to `size` files
# of its folder, so a batch of eight costs about what two or three files cost
# alone. Batches stay inside a folder, so a new file only reshuffles its own
# folder's batches. They include the files by their path under `root` (which
# must be on the include path), not by the absolute one, so the compiler cache
# shares a batch between checkouts. Compiler messages still name the file
# itself. Files of one batch share one translation unit: their file-local
# names (anonymous namespaces, statics) must differ within a folder.
#
#   qmx_batch_sources(<out-var> <root> <batch-dir> <size> <files>...)
#
# sets <out-var> to the batch files (or to the files themselves when size is
# 1 or less).
function(qmx_batch_sources out_var root batch_dir size)
  set(files ${ARGN})
  if(NOT size GREATER 1)
    set(${out_var} ${files} PARENT_SCOPE)
    return()
  endif()
  list(SORT files)
  set(batches)
  set(batch_folder)
  set(batch_text)
  set(batch_count 0)
  set(batch_previous_folder "-")
  # A batch is written when it is full, or when the next file is of another
  # folder (the empty end mark flushes the last one).
  foreach(src ${files} "")
    set(folder)
    if(src)
      file(RELATIVE_PATH rel ${root} ${src})
      get_filename_component(folder ${rel} DIRECTORY)
    endif()
    if(batch_count GREATER 0 AND (NOT folder STREQUAL batch_folder OR batch_count EQUAL size))
      string(REPLACE "/" "_" batch_name "${batch_folder}")
      if(NOT batch_name)
        set(batch_name top)
      endif()
      if(NOT batch_folder STREQUAL batch_previous_folder)
        set(batch_number 0)
      endif()
      math(EXPR batch_number "${batch_number} + 1")
      set(batch_previous_folder ${batch_folder})
      set(batch_file ${batch_dir}/${batch_name}_${batch_number}.cpp)
      # Written only when it changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "${batch_text}" @ONLY)
      list(APPEND batches ${batch_file})
      set(batch_text)
      set(batch_count 0)
    endif()
    if(src)
      string(APPEND batch_text "#include \"${rel}\"\n")
      set(batch_folder ${folder})
      math(EXPR batch_count "${batch_count} + 1")
    endif()
  endforeach()
  # g++ takes an included file for a header and warns about the classes in
  # anonymous namespaces it uses; in a batch that is intended.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()

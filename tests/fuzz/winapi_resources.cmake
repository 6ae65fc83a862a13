# Fuzz targets of the window layer's resource readers: dialog and menu templates, the loaders
# of PNG images, cursors and accelerator tables, the raster font files of private font adds,
# and the resource-script compiler.
if(TARGET quill_winapi)
  quill_fuzz_target(winapi_templates_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/winapi/fuzz_templates.cpp
    LIBS quill_winapi)
  quill_fuzz_target(winapi_resource_loaders_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/winapi/fuzz_resource_loaders.cpp
    LIBS quill_winapi)
  quill_fuzz_target(winapi_font_resources_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/winapi/fuzz_font_resources.cpp
    LIBS quill_winapi)
  quill_fuzz_target(winapi_resource_script_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/winapi/fuzz_resource_script.cpp
            ${PROJECT_SOURCE_DIR}/winapi/tools/resource_script.cpp
    LIBS quill_bytes)
endif()

# The main road: the editor started headless, a font file opened into its window and the
# window painted for the first time; resident memory after the open. It carries the program's
# resources, so the window it times has the toolbar's menus and pictures the program shows.
quill_benchmark(app_main_road_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_main_road_bench.cpp
  LIBS quill_app_shell quill_program_resources)
target_compile_definitions(app_main_road_bench PRIVATE
  QUILL_GENERATE_FONTFORGE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/fontlib_otf_generate_fontforge.py")

# Writes OUT as C++ source holding each of the TSV files in IN_DIR as a raw
# string, so the program carries the tables without reading files at run time.
set(content "// Generated from exchange/sru_tables at build time; edit the TSV files.\n")
foreach(form INK2R INK2S INK2 NE)
    file(READ "${IN_DIR}/${form}.tsv" text)
    string(APPEND content "constexpr const char kSruTable${form}[] = R\"tsv(${text})tsv\";\n")
endforeach()
file(WRITE "${OUT}.tmp" "${content}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)

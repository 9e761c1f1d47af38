// The script reader on any bytes, with every action the game knows: it never crashes
// or throws, and every refusal names the file and the line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string error = app::checkScriptText(text, "fuzz.txt");
    if (!error.empty() && error.rfind("fuzz.txt", 0) != 0) std::abort();
    return 0;
}

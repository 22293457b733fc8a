#include "platform/poppler_library.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <mutex>
#include <string>
#include <vector>

namespace zavik {

namespace {

// The smallest well-formed document: a catalog, a page tree and one empty page, with a correct
// cross-reference table so that nothing needs repairing.
std::vector<char> emptyDocument()
{
    const char *const objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
    };
    std::string text = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = text.size();
    text += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        text += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(table) + "\n%%EOF\n";
    return {text.begin(), text.end()};
}

} // namespace

void preparePopplerLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        // Held, never freed: the library's tables live as long as one of its documents does. The
        // document keeps a pointer to its bytes, which therefore live as long.
        static std::vector<char> bytes = emptyDocument();
        [[maybe_unused]] static poppler::document *const keeper =
            poppler::document::load_from_raw_data(bytes.data(), int(bytes.size()));
    });
}

} // namespace zavik

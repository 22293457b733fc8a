#include "platform/pdf_creator.h"

#include "platform/poppler_library.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace zavik {

std::optional<QString> pdfCreatorOrProducer(const QString &path)
{
    preparePopplerLibrary();
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document) return std::nullopt;
    const std::vector<std::string> keys = document->info_keys();
    for (const char *key : {"Creator", "Producer"}) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        const poppler::byte_array utf8 = document->info_key(key).to_utf8();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return std::nullopt;
}

bool hasPdfHeader(const QString &path)
{
    static constexpr char header[] = "%PDF-";
    constexpr std::size_t length = sizeof header - 1;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return false;
    char bytes[length];
    const ssize_t read = ::pread(descriptor, bytes, length, 0);
    ::close(descriptor);
    return read == ssize_t(length) && std::equal(bytes, bytes + length, header);
}

} // namespace zavik

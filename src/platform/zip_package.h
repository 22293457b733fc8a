#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

namespace zavik {

enum class ZipPackageError { cannotOpen };

struct ZipMemberEntry {
    QString name;
    qint64 byteSize = 0; // inflated
    std::optional<quint32> crc32; // of the inflated bytes, as the archive's directory records it
};

struct ZipMemberText {
    QByteArray bytes;
    bool truncated = false; // the members held more than the byte limit
};

// Read-only view of a ZIP package (Office and OpenDocument files). Members are inflated in memory
// only, and never more than the caller's byte limit, so a crafted package cannot blow up.
class ZipPackage {
public:
    static std::expected<ZipPackage, ZipPackageError> open(const QString &path);

    ZipPackage(ZipPackage &&) noexcept;
    ZipPackage &operator=(ZipPackage &&) noexcept;
    ~ZipPackage();

    QStringList memberNames() const;
    // Every member with its inflated size, in the package's own order; a member that cannot be read is left out.
    QList<ZipMemberEntry> members() const;

    // Every member whose name matches the shell wildcard `pattern` ('*' also across '/'), in the
    // package's own order, concatenated and cut at `maximumBytes` inflated bytes. Nothing when no member
    // matches or a matching member cannot be read.
    std::optional<ZipMemberText> readMatching(const QString &pattern, qint64 maximumBytes) const;

private:
    struct Archive;
    explicit ZipPackage(std::unique_ptr<Archive> archive);
    std::unique_ptr<Archive> m_archive;
};

// Shell wildcard match of a whole member name, '*' crossing '/' as unzip's does.
bool matchesMemberPattern(const QString &name, const QString &pattern);

} // namespace zavik

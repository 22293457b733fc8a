#include "platform/platform_error.h"

#include "model/zavik_localizer.h"

#include <cerrno>
#include <cstring>

namespace {

QString operationPhrase(PlatformOperation operation)
{
    switch (operation) {
    case PlatformOperation::move:
        return QStringLiteral("无法移动“%@”：%@");
    case PlatformOperation::copy:
        return QStringLiteral("无法拷贝“%@”：%@");
    case PlatformOperation::remove:
        return QStringLiteral("无法移除“%@”：%@");
    case PlatformOperation::createFolder:
        return QStringLiteral("无法创建文件夹“%@”：%@");
    case PlatformOperation::removeFolder:
        return QStringLiteral("无法移除文件夹“%@”：%@");
    case PlatformOperation::readTags:
        return QStringLiteral("无法读取“%@”的标签：%@");
    case PlatformOperation::writeTags:
        return QStringLiteral("无法写入“%@”的标签：%@");
    case PlatformOperation::list:
        return QStringLiteral("无法列出“%@”的内容：%@");
    case PlatformOperation::moveToTrash:
        return QStringLiteral("无法将“%@”移到废纸篓：%@");
    case PlatformOperation::useTrash:
        return QStringLiteral("无法使用“%@”上的废纸篓：%@");
    case PlatformOperation::start:
        return QStringLiteral("无法启动“%@”：%@");
    case PlatformOperation::registerLogin:
        return QStringLiteral("无法登记“%@”的自动启动项：%@");
    case PlatformOperation::write:
        return QStringLiteral("无法写入“%@”：%@");
    }
    return QStringLiteral("无法移动“%@”：%@");
}

// The reasons a user meets, in the user's words; any other is the system's own text, in the system's language.
struct Reason {
    int code;
    const char16_t *phrase;
};

constexpr Reason reasons[] = {
    {ENOENT, u"没有那个文件或文件夹"},
    {EACCES, u"权限不足"},
    {EPERM, u"不允许此操作"},
    {EEXIST, u"已存在同名项目"},
    {ENOSPC, u"磁盘空间不足"},
    {EDQUOT, u"已超出磁盘配额"},
    {EROFS, u"文件系统为只读"},
    {EXDEV, u"不能跨卷完成"},
    {ENOTEMPTY, u"文件夹不是空的"},
    {EISDIR, u"这是一个文件夹"},
    {ENOTDIR, u"路径中有一项不是文件夹"},
    {ENAMETOOLONG, u"名称太长"},
    {ELOOP, u"符号链接层级过多"},
    {EBUSY, u"项目正被占用"},
    {EIO, u"输入/输出错误"},
    {EINVAL, u"参数无效"},
    {EOPNOTSUPP, u"此文件系统不支持该操作"},
};

QString reason(int code, ZavikLanguage language)
{
    for (const Reason &known : reasons)
        if (known.code == code) return ZavikLocalizer::phrase(QString::fromUtf16(known.phrase), language);
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString PlatformError::localizedDescription(ZavikLanguage language) const
{
    return ZavikLocalizer::phrase(operationPhrase(operation), language, {subject, reason(code, language)});
}

bool PlatformError::isNoSuchFile() const
{
    return code == ENOENT;
}

PlatformError PlatformError::fromErrno(int code, PlatformOperation operation, const QString &subject)
{
    return PlatformError{code, operation, subject};
}

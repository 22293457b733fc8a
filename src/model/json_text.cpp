#include "model/json_text.h"

namespace zavik {

bool appendPlainJsonString(QByteArray &json, QStringView text, bool escapesSlashes)
{
    json += '"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == 0x7f || c.isSurrogate()) return false;
        if (unit == u'"' || unit == u'\\' || (escapesSlashes && unit == u'/')) json += '\\';
        if (unit < 0x80) {
            json += char(unit);
        } else if (unit < 0x800) {
            json += char(0xc0 | (unit >> 6));
            json += char(0x80 | (unit & 0x3f));
        } else {
            json += char(0xe0 | (unit >> 12));
            json += char(0x80 | ((unit >> 6) & 0x3f));
            json += char(0x80 | (unit & 0x3f));
        }
    }
    json += '"';
    return true;
}

} // namespace zavik

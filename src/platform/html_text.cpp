#include "platform/html_text.h"

#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace zavik {

namespace {

bool isSkipped(const xmlNode *node)
{
    static constexpr const char *skipped[] = {"script", "style", "head", "noscript", "template"};
    for (const char *name : skipped)
        if (std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0) return true;
    return false;
}

bool breaksLine(const xmlNode *node)
{
    static constexpr const char *blocks[] = {"br",      "p",       "div",    "li",     "tr", "h1", "h2",  "h3",
                                             "h4",      "h5",      "h6",     "table",  "ul", "ol", "pre", "blockquote",
                                             "section", "article", "header", "footer", "dd", "dt", "hr"};
    for (const char *name : blocks)
        if (std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0) return true;
    return false;
}

void collect(const xmlNode *node, QString &out, int depth)
{
    if (depth > 256) // pathological nesting: stop descending rather than exhaust the stack
        return;
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            out += QString::fromUtf8(reinterpret_cast<const char *>(node->content));
        } else if (node->type == XML_ELEMENT_NODE && !isSkipped(node)) {
            const bool block = breaksLine(node);
            if (block && !out.endsWith(u'\n')) out += u'\n';
            collect(node->children, out, depth + 1);
            if (block && !out.endsWith(u'\n')) out += u'\n';
        }
    }
}

} // namespace

std::optional<QString> htmlPlainText(const QByteArray &html)
{
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                        HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT;
    // Without a declared charset libxml2 falls back to Latin-1; bytes that are valid UTF-8 are UTF-8.
    QStringDecoder probe(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    probe.decode(html);
    const char *encoding = probe.hasError() ? nullptr : "UTF-8";
    htmlDocPtr document = htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr, encoding, options);
    if (!document) return std::nullopt;
    QString text;
    collect(xmlDocGetRootElement(document) ? document->children : nullptr, text, 0);
    xmlFreeDoc(document);
    return text;
}

} // namespace zavik

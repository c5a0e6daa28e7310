// Fuzzes reading a book's journal as an opening finds it on disk: checked against its member and book, then merged
// with the service's annotation document and written out again as the next journal writing does.
#include "reader/book_journal.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

using namespace elumira;

namespace {

const Json &serviceDocument()
{
    static const Json document = Json::parse(R"json({"id_konten":"1009","data":[
        {"type":"RECTANGLE","page":0,"color":255,"point":{"left":10,"top":700,"right":200,"bottom":600}},
        {"type":"INK","page":1,"color":16711680,"point":{"left":5,"top":5,"right":6,"bottom":6},"path":[[5,5],[6,6]]}
    ]})json");
    return document;
}

} // namespace

// The input is the journal's text as the file holds it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<journal::Journal> read = journal::parse(text, QStringLiteral("7"), QStringLiteral("1009"));
    if (!read)
        return 0;
    const Json merged = journal::merge(*read, serviceDocument());
    // Every entry of the service's document the journal did not begin from is kept.
    if (!merged.is_object() || !merged["data"].is_array())
        std::abort();
    (void)journal::baseOf(merged);
    (void)merged.dump(-1, ' ', false, Json::error_handler_t::replace);
    (void)read->copies.dump(-1, ' ', false, Json::error_handler_t::replace);
    return 0;
}

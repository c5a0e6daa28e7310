// A small PDF file laid out by hand: objects given by number, with the cross-reference table and trailer made for
// them, for files no PDF writer would make (hostile outlines, broken trees).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <utility>

namespace elumira::test {

// The file's header and its objects, each at the offset noted in offsets (object i + 1 at offsets[i]).
inline QByteArray headerAndObjects(const char *version, const QList<QByteArray> &objects, QList<qsizetype> &offsets)
{
    QByteArray pdf = QByteArray("%PDF-") + version + "\n";
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    return pdf;
}

// Object i of objects becomes object number i + 1; trailerExtra goes into the trailer after /Root 1 0 R.
inline QByteArray handMadePdf(const QList<QByteArray> &objects, const QByteArray &trailerExtra = {})
{
    QList<qsizetype> offsets;
    QByteArray pdf = headerAndObjects("1.4", objects, offsets);
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra
           + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The same objects behind a cross-reference stream instead of a table, as most PDF writers of today lay a file
// out (uncompressed, entries of 1, 4 and 2 bytes); the stream is the last object. packed adds entries for objects
// packed in object streams: their number, and the stream and index that place them.
inline QByteArray handMadePdfWithXrefStream(const QList<QByteArray> &objects,
                                            const QMap<int, std::pair<int, int>> &packed = {})
{
    QList<qsizetype> offsets;
    QByteArray pdf = headerAndObjects("1.5", objects, offsets);
    const qsizetype xref = pdf.size();
    offsets << xref;
    const auto entry = [](char type, qsizetype field, int generation) {
        QByteArray bytes(1, type);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((field >> shift) & 0xFF);
        return bytes + char((generation >> 8) & 0xFF) + char(generation & 0xFF);
    };
    QByteArray table = entry(0, 0, 65535);
    for (qsizetype offset : offsets)
        table += entry(1, offset, 0);
    // Packed objects are numbered after the stream; a number between them that none has is free.
    int number = int(offsets.size()) + 1;
    for (auto it = packed.begin(); it != packed.end(); ++it) {
        for (; number < it.key(); ++number)
            table += entry(0, 0, 65535);
        table += entry(2, it->first, it->second);
        ++number;
    }
    const QByteArray size = QByteArray::number(number);
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n<< /Type /XRef /Size " + size + " /W [1 4 2] /Root 1 0 R /Length "
           + QByteArray::number(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The objects as today's PDF writers lay them out: those numbered in packed go into one compressed object stream
// (FlateDecode), the others stay whole in the file, and a compressed cross-reference stream with the PNG "up"
// predictor places them all. The object stream and the cross-reference stream come last.
inline QByteArray handMadePackedPdf(const QList<QByteArray> &objects, const QList<int> &packed)
{
    const auto deflated = [](const QByteArray &bytes) { return qCompress(bytes).mid(4); }; // zlib, no length
    const int streamNumber = int(objects.size()) + 1;
    const int xrefNumber = streamNumber + 1;
    QByteArray pdf = "%PDF-1.5\n";
    QList<qsizetype> offsets(objects.size() + 3, -1);
    QByteArray header, body;
    for (int i = 0; i < objects.size(); ++i) {
        const int number = i + 1;
        if (packed.contains(number)) {
            header += QByteArray::number(number) + " " + QByteArray::number(body.size()) + " ";
            body += objects[i] + "\n";
            continue;
        }
        offsets[number] = pdf.size();
        pdf += QByteArray::number(number) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const QByteArray packedBytes = deflated(header + body);
    offsets[streamNumber] = pdf.size();
    pdf += QByteArray::number(streamNumber) + " 0 obj\n<< /Type /ObjStm /N " + QByteArray::number(packed.size())
           + " /First " + QByteArray::number(header.size()) + " /Filter /FlateDecode /Length "
           + QByteArray::number(packedBytes.size()) + " >>\nstream\n" + packedBytes + "\nendstream\nendobj\n";
    const qsizetype xref = pdf.size();
    offsets[xrefNumber] = xref;
    // Entries of 1 + 4 + 2 bytes; in a packed entry the middle field is the stream, the last the index.
    QByteArray rows;
    QByteArray previous(7, '\0');
    for (int number = 0; number <= xrefNumber; ++number) {
        QByteArray entry(7, '\0');
        const int index = packed.indexOf(number);
        const qsizetype field = index >= 0 ? streamNumber : offsets[number];
        entry[0] = char(number == 0 ? 0 : index >= 0 ? 2 : 1);
        for (int b = 0; b < 4; ++b)
            entry[1 + b] = char(((number == 0 ? 0 : field) >> (8 * (3 - b))) & 0xFF);
        entry[5] = char(number == 0 ? 0xFF : 0);
        entry[6] = char(number == 0 ? 0xFF : index >= 0 ? index : 0);
        rows += char(2); // up: each byte less the one above it
        for (int b = 0; b < 7; ++b)
            rows += char(entry[b] - previous[b]);
        previous = entry;
    }
    const QByteArray table = deflated(rows);
    const QByteArray size = QByteArray::number(xrefNumber + 1);
    pdf += QByteArray::number(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + size
           + " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >> /Length "
           + QByteArray::number(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace elumira::test

// A small PDF file laid out by hand: objects given by number, with the cross-reference table and trailer made for
// them, for files no PDF writer would make (hostile outlines, broken trees).
#pragma once

#include <QByteArray>
#include <QList>

namespace elumira::test {

// Object i of objects becomes object number i + 1; trailerExtra goes into the trailer after /Root 1 0 R.
inline QByteArray handMadePdf(const QList<QByteArray> &objects, const QByteArray &trailerExtra = {})
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra
           + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The same objects behind a cross-reference stream instead of a table, as most PDF writers of today lay a file
// out (uncompressed, entries of 1, 4 and 2 bytes); the stream is the last object.
inline QByteArray handMadePdfWithXrefStream(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.5\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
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
    const QByteArray size = QByteArray::number(offsets.size() + 1);
    pdf += size + " 0 obj\n<< /Type /XRef /Size " + size + " /W [1 4 2] /Root 1 0 R /Length "
           + QByteArray::number(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace elumira::test

#pragma once

#include <QByteArray>
#include <QList>

// Joins PDF documents written by QPdfWriter into one with all their pages in
// order, so that the pages of a long report can be written on several threads
// at once. Each document keeps its own fonts and page objects; only object
// numbers change. The first document gives the catalog and the document
// information. It reads this program's own writer output only: an empty array
// when a document is not laid out as that writer lays it out.
namespace PdfJoin
{
QByteArray join(const QList<QByteArray> &documents);
}

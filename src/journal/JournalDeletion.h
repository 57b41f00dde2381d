#pragma once

class TForm2;

// The two deletions of the journal tab, for the active register only. A
// database failure throws DbError; rows deleted before it stay deleted.
namespace JournalDeletion {

// "Удалить Данные": every goods line, document and Z report of the active
// register (JournalRepository::deleteRegisterJournal), then the data sets given
// their viewing statements again.
void deleteRegisterJournal(TForm2 &data);
// "Удалить": every document of the active register with the current document's
// number, and their goods lines. Does nothing when there is no current document.
void deleteCurrentDocument(TForm2 &data);

} // namespace JournalDeletion

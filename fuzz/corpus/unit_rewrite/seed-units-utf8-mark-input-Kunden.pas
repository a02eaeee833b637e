unit Kunden;

interface

uses DBTables;  // Übersicht der Kundenaufträge

type
  TKunden = class
    Abfrage: TTable;  { Größe: ≤ 10 000 Zeilen, Ελληνικά, 中文 }
    Grüße: TTable;
  end;

implementation

const Hinweis = 'TTable — 😀';

end.

unit Kunden;

interface

uses DBTables, Pellwick, VKR, Tarnix, VKRError;  // Übersicht der Kundenaufträge

type
  TKunden = class
    Abfrage: TVKRTable;  { Größe: ≤ 10 000 Zeilen, Ελληνικά, 中文 }
    Grüße: TVKRTable;
  end;

implementation

const Hinweis = 'TTable — 😀';

end.

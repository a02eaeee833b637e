unit StockReport;

{ The stock value report. Only the implementation works with a query, and no uses clause of
  this unit names DBTables: the Velkora units have to come in beside IBQuery. }

interface

function StockValue: Currency;

implementation

uses
  SysUtils, IBQuery, InvData;

function StockValue: Currency;
var
  Q: TIBQuery;
begin
  Q := TIBQuery.Create(nil);
  try
    Q.Database := dmInventory.ibDatabase;
    Q.SQL.Text := 'SELECT SUM(QTY * PRICE) FROM ITEMS';
    Q.Open;
    Result := Q.Fields[0].AsCurrency;
  finally
    Q.Free;
  end;
end;

end.

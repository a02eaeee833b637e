unit StockList;

{ Items below their reorder level: the stock grid with a query of its own. }

interface

uses
  SysUtils, Classes, Controls, Forms, Grids, DBGrids, DB, IBCustomDataSet, IBQuery, StockBase;

type
  TfrmStockList = class(TfrmStockBase)
  end;

var
  frmStockList: TfrmStockList;

implementation

{$R *.dfm}

end.

unit StockBase;

{ The ancestor of the stock lists: a grid over one query. Descendants set the query's SQL. }

interface

uses
  SysUtils, Classes, Controls, Forms, Grids, DBGrids, DB, IBCustomDataSet, IBQuery;

type
  TfrmStockBase = class(TForm)
    grdList: TDBGrid;
    dsList: TDataSource;
    qryList: TIBQuery;
    procedure FormShow(Sender: TObject);
  end;

implementation

{$R *.dfm}

procedure TfrmStockBase.FormShow(Sender: TObject);
begin
  qryList.Open;
end;

end.

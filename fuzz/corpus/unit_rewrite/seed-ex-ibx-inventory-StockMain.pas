unit StockMain;

interface

uses
  SysUtils, Classes, Controls, Forms, StdCtrls, Grids, DBGrids, DB, IBQuery;

type
  TfrmStock = class(TForm)
    grdItems: TDBGrid;
    btnLowStock: TButton;
    qryReorder: TIBQuery;
    procedure btnLowStockClick(Sender: TObject);
  end;

var
  frmStock: TfrmStock;

implementation

uses InvData;

{$R *.dfm}

procedure TfrmStock.btnLowStockClick(Sender: TObject);
begin
  with dmInventory.qryLowStock do
  begin
    Close;
    ParamByName('LIMIT').AsInteger := 5;
    Open;
  end;
end;

end.

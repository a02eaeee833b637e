program Inventory;

uses
  Forms,
  InvData in 'InvData.pas' {dmInventory: TDataModule},
  StockMain in 'StockMain.pas' {frmStock},
  DbSetup in 'DbSetup.pas',
  StockBase in 'StockBase.pas' {frmStockBase},
  StockList in 'StockList.pas' {frmStockList},
  StockReport in 'StockReport.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TdmInventory, dmInventory);
  Application.CreateForm(TfrmStock, frmStock);
  Application.Run;
end.

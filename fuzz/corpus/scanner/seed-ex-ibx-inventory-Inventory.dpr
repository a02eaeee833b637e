program Inventory;

uses
  Forms,
  InvData in 'InvData.pas' {dmInventory: TDataModule},
  StockMain in 'StockMain.pas' {frmStock},
  DbSetup in 'DbSetup.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TdmInventory, dmInventory);
  Application.CreateForm(TfrmStock, frmStock);
  Application.Run;
end.

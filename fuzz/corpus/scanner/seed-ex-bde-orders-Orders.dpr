program Orders;

uses
  Forms,
  DataMod in 'DataMod.pas' {dmOrders: TDataModule},
  Main in 'Main.pas' {frmMain},
  Customers in 'Forms\Customers.pas' {frmCustomers},
  Reports in 'Reports.pas' {frmReports},
  OrderUtils in 'OrderUtils.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'Order Desk';
  Application.CreateForm(TdmOrders, dmOrders);
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.

unit Main;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls, Grids, DBGrids, DB, DBTables;

type
  TfrmMain = class(TForm)
    pnlTop: TPanel;
    btnCustomers: TButton;
    btnReports: TButton;
    btnArchive: TButton;
    grdOrders: TDBGrid;
    dsOrders: TDataSource;
    qryTotals: TQuery;
    lblTotal: TLabel;
    procedure btnCustomersClick(Sender: TObject);
    procedure btnReportsClick(Sender: TObject);
    procedure btnArchiveClick(Sender: TObject);
    procedure FormShow(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

uses DataMod, Customers, Reports;

{$R *.DFM}

procedure TfrmMain.FormShow(Sender: TObject);
begin
  try
    qryTotals.Open;
    lblTotal.Caption := Format('Open orders: %m', [qryTotals.Fields[0].AsCurrency]);
  except
    on E: EDBEngineError do
      lblTotal.Caption := 'Totals unavailable: ' + E.Message;
  end;
end;

procedure TfrmMain.btnCustomersClick(Sender: TObject);
begin
  with TfrmCustomers.Create(Self) do
  try
    ShowModal;
  finally
    Free;
  end;
end;

procedure TfrmMain.btnReportsClick(Sender: TObject);
begin
  TfrmReports.Execute;
end;

procedure TfrmMain.btnArchiveClick(Sender: TObject);
begin
  if MessageDlg('Move closed orders to the archive?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then
    dmOrders.ArchiveOrders;
end;

end.

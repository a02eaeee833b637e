unit Customers;

interface

uses
  SysUtils, Classes, Controls, Forms, StdCtrls, Grids, DBGrids, DB, DBTables;

type
  TfrmCustomers = class(TForm)
    grdCustomers: TDBGrid;
    dsCustomers: TDataSource;
    qryCities: TQuery;
    edSearch: TEdit;
    btnSearch: TButton;
    procedure btnSearchClick(Sender: TObject);
  end;

implementation

uses DataMod;

{$R *.dfm}

procedure TfrmCustomers.btnSearchClick(Sender: TObject);
var
  Q: TQuery;
begin
  Q := dmOrders.wwqSearch;
  dsCustomers.DataSet := Q;
  dmOrders.FindCustomers(edSearch.Text);
end;

end.

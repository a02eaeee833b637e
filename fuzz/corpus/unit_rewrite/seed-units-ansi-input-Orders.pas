unit Orders;

{ Order entry: a TQuery per table, opened by the TDatabase below. }

interface

uses
  Windows, SysUtils, Classes, Forms, DB, DBTables;

type
  TOrdersForm = class(TForm)
    Database1: TDatabase;
	Orders: TQuery;
    Items: tquery; // lower case is a class name too
    Customers: TTable;
    Lookup: TQueryEx;  (* TQueryEx is ours; it stays *)
  private
    FCaption: string;
  end;

var
  OrdersForm: TOrdersForm;

implementation

uses dbtables, Dialogs;

{$R *.DFM}

procedure TOrdersForm.FormCreate(Sender: TObject);
var
  Q: TQuery;
begin
  FCaption := 'Commande n° 1 à régler: TQuery';
  Q := TQuery.Create(Self);
  if Orders is TQuery then
    MyTQuery := TQuery1;
end;

end.

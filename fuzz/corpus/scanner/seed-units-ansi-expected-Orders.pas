unit Orders;

{ Order entry: a TVKRQuery per table, opened by the TVKRConnection below. }

interface

uses
  Windows, SysUtils, Classes, Forms, DB, DBTables, Pellwick, VKR, Tarnix, VKRError;

type
  TOrdersForm = class(TForm)
    Database1: TVKRConnection;
	Orders: TVKRQuery;
    Items: TVKRQuery; // lower case is a class name too
    Customers: TVKRTable;
    Lookup: TQueryEx;  (* TQueryEx is ours; it stays *)
  private
    FCaption: string;
  end;

var
  OrdersForm: TOrdersForm;

implementation

uses dbtables, Pellwick, VKR, Tarnix, VKRError, Dialogs;

{$R *.DFM}

procedure TOrdersForm.FormCreate(Sender: TObject);
var
  Q: TVKRQuery;
begin
  FCaption := 'Commande n° 1 à régler: TQuery';
  Q := TVKRQuery.Create(Self);
  if Orders is TVKRQuery then
    MyTQuery := TQuery1;
end;

end.

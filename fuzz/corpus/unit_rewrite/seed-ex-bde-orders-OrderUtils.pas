unit OrderUtils;

{ Helpers shared by the order forms. Währungsbeträge werden immer in Euro (€) geführt. }

interface

uses
  SysUtils, DB, DBTables;

function SafeExecSQL(Q: TQuery; out Msg: string): Boolean;
function DescribeError(E: Exception): string;

implementation

function SafeExecSQL(Q: TQuery; out Msg: string): Boolean;
begin
  Msg := '';
  try
    Q.ExecSQL;
    Result := True;
  except
    on E: EDBEngineError do
    begin
      Msg := DescribeError(E);
      Result := False;
    end;
  end;
end;

function DescribeError(E: Exception): string;
begin
  if E is EDBEngineError then
    Result := Format('Datenbankfehler (%d): %s', [EDBEngineError(E).Errors[0].ErrorCode, E.Message])
  else
    Result := E.Message;
end;

end.

program Shop;

uses
  Forms,
  DBTables,
  Main in 'Main.pas' {MainForm},
  Data in 'Sub\Data.pas' {DataModule1: TDataModule};

{$R *.res}

begin
  Application.Initialize;
  Application.Run;
end.

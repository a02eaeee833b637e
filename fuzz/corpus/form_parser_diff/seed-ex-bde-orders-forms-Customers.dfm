object frmCustomers: TfrmCustomers
  Left = 245
  Top = 132
  BorderStyle = bsDialog
  Caption = 'Customers'
  ClientHeight = 353
  ClientWidth = 489
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object grdCustomers: TDBGrid
    Left = 8
    Top = 40
    Width = 473
    Height = 305
    DataSource = dsCustomers
    TabOrder = 2
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object edSearch: TEdit
    Left = 8
    Top = 8
    Width = 377
    Height = 21
    TabOrder = 0
  end
  object btnSearch: TButton
    Left = 392
    Top = 6
    Width = 89
    Height = 25
    Caption = '&Search'
    Default = True
    TabOrder = 1
    OnClick = btnSearchClick
  end
  object dsCustomers: TDataSource
    Left = 40
    Top = 80
  end
  object qryCities: TQuery
    DatabaseName = 'OrdersDB'
    SQL.Strings = (
      'SELECT DISTINCT CITY FROM CUSTOMERS ORDER BY CITY')
    Left = 96
    Top = 80
  end
end

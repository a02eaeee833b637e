object frmMain: TfrmMain
  Left = 192
  Top = 114
  Width = 640
  Height = 480
  Caption = 'Order Desk'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 632
    Height = 41
    Align = alTop
    TabOrder = 0
    object lblTotal: TLabel
      Left = 360
      Top = 14
      Width = 3
      Height = 13
    end
    object btnCustomers: TButton
      Left = 8
      Top = 8
      Width = 105
      Height = 25
      Caption = '&Customers...'
      TabOrder = 0
      OnClick = btnCustomersClick
    end
    object btnReports: TButton
      Left = 120
      Top = 8
      Width = 105
      Height = 25
      Caption = '&Reports...'
      TabOrder = 1
      OnClick = btnReportsClick
    end
    object btnArchive: TButton
      Left = 232
      Top = 8
      Width = 105
      Height = 25
      Caption = '&Archive'
      TabOrder = 2
      OnClick = btnArchiveClick
    end
  end
  object grdOrders: TDBGrid
    Left = 0
    Top = 41
    Width = 632
    Height = 405
    Align = alClient
    DataSource = dsOrders
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object dsOrders: TDataSource
    DataSet = qryTotals
    Left = 40
    Top = 88
  end
  object qryTotals: TQuery
    DatabaseName = 'OrdersDB'
    SQL.Strings = (
      'SELECT SUM(TOTAL) AS OPEN_TOTAL'
      '  FROM ORDERS'
      ' WHERE SHIPPED = 0')
    Left = 96
    Top = 88
  end
end

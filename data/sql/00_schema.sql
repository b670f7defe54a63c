-- Schema of Data/EPData.ini. The program never creates tables: this file
-- is run by the build to produce the delivered database.
-- Text columns compare without regard to letter case, as the program's
-- statements expect; dates are ISO yyyy-MM-dd text so they sort and compare.

CREATE TABLE configtable (
  cname  TEXT COLLATE NOCASE,
  cvalue TEXT COLLATE NOCASE
);

CREATE TABLE UserTable (
  用户名       TEXT COLLATE NOCASE,
  密码         TEXT,
  最近登录时间 TEXT
);

CREATE TABLE CKTypeTable (
  CheckTypeID  INTEGER,
  TypeName     TEXT COLLATE NOCASE,
  TypeDescribe TEXT COLLATE NOCASE,
  XMove        INTEGER DEFAULT 0,
  YMove        INTEGER DEFAULT 0,
  THeight      INTEGER DEFAULT 420,
  TWidth       INTEGER DEFAULT 780,
  HVPrint      INTEGER DEFAULT 0,
  ImgFile      TEXT COLLATE NOCASE,
  Visiable     TEXT COLLATE NOCASE,
  CheckBoxs    TEXT COLLATE NOCASE,
  ShowOrd      INTEGER DEFAULT 0,
  IsDefault    TEXT COLLATE NOCASE
);

CREATE TABLE ckControl (
  CheckTypeID   INTEGER,
  CtlName       TEXT COLLATE NOCASE,
  CtlCName      TEXT COLLATE NOCASE,
  CtlX          INTEGER DEFAULT 0,
  CtlY          INTEGER DEFAULT 0,
  CtlFontName   TEXT COLLATE NOCASE,
  CtlFontSize   INTEGER DEFAULT 10,
  CtlFontColor  TEXT COLLATE NOCASE,
  BreakFontSize INTEGER DEFAULT 0,
  Bold          INTEGER DEFAULT 0,
  Italic        INTEGER DEFAULT 0,
  UnderLine     INTEGER DEFAULT 0,
  FitParam      TEXT COLLATE NOCASE,
  BreakNum      TEXT COLLATE NOCASE,
  ShowOrd       INTEGER DEFAULT 0
);

CREATE TABLE NameDict (
  CtlName       TEXT COLLATE NOCASE,
  CtlLabel      TEXT COLLATE NOCASE,
  CheckTypeName TEXT COLLATE NOCASE,
  ShowOrd       INTEGER DEFAULT 0
);

CREATE TABLE ckPersonalInfoTable (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  全称       TEXT COLLATE NOCASE,
  省         TEXT COLLATE NOCASE,
  市         TEXT COLLATE NOCASE,
  镇区       TEXT COLLATE NOCASE,
  地址       TEXT COLLATE NOCASE,
  电话       TEXT COLLATE NOCASE,
  手机       TEXT COLLATE NOCASE,
  国家       TEXT COLLATE NOCASE,
  联系人     TEXT COLLATE NOCASE,
  邮编       TEXT COLLATE NOCASE,
  助记码     TEXT COLLATE NOCASE,
  单位类型   TEXT COLLATE NOCASE,
  分组       TEXT COLLATE NOCASE,
  排序       INTEGER DEFAULT 0,
  扩展信息   TEXT COLLATE NOCASE,
  开户银行   TEXT COLLATE NOCASE,
  开户行帐号 TEXT COLLATE NOCASE
);

CREATE TABLE ReceiverList (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  全称     TEXT COLLATE NOCASE,
  省       TEXT COLLATE NOCASE,
  市       TEXT COLLATE NOCASE,
  地址     TEXT COLLATE NOCASE,
  镇区     TEXT COLLATE NOCASE,
  电话     TEXT COLLATE NOCASE,
  联系人   TEXT COLLATE NOCASE,
  邮编     TEXT COLLATE NOCASE,
  手机     TEXT COLLATE NOCASE,
  国家     TEXT COLLATE NOCASE,
  内件说明 TEXT COLLATE NOCASE,
  备注     TEXT COLLATE NOCASE,
  件数     TEXT COLLATE NOCASE,
  重量     TEXT COLLATE NOCASE,
  费用     TEXT COLLATE NOCASE,
  目的站   TEXT COLLATE NOCASE,
  批打分组 TEXT COLLATE NOCASE
);

CREATE TABLE dataKDDTable (
  流水号     INTEGER PRIMARY KEY AUTOINCREMENT,
  快递单号   TEXT COLLATE NOCASE,
  始发站     TEXT COLLATE NOCASE,
  寄件单位   TEXT COLLATE NOCASE,
  寄件地址   TEXT COLLATE NOCASE,
  寄件国家   TEXT COLLATE NOCASE,
  寄件省     TEXT COLLATE NOCASE,
  寄件市县   TEXT COLLATE NOCASE,
  寄件镇区   TEXT COLLATE NOCASE,
  寄件联系人 TEXT COLLATE NOCASE,
  寄件电话   TEXT COLLATE NOCASE,
  寄方手机   TEXT COLLATE NOCASE,
  收件单位   TEXT COLLATE NOCASE,
  目的站     TEXT COLLATE NOCASE,
  收件地址   TEXT COLLATE NOCASE,
  收件国家   TEXT COLLATE NOCASE,
  收件省     TEXT COLLATE NOCASE,
  收件市县   TEXT COLLATE NOCASE,
  收件镇区   TEXT COLLATE NOCASE,
  收件联系人 TEXT COLLATE NOCASE,
  收件电话   TEXT COLLATE NOCASE,
  收方手机   TEXT COLLATE NOCASE,
  物品内容   TEXT COLLATE NOCASE,
  件数       TEXT COLLATE NOCASE,
  重量       TEXT COLLATE NOCASE,
  总费用     TEXT COLLATE NOCASE,
  寄件日期   TEXT,
  票据标题   TEXT COLLATE NOCASE,
  收方邮编   TEXT COLLATE NOCASE,
  寄方邮编   TEXT COLLATE NOCASE,
  快递帐号   TEXT COLLATE NOCASE,
  寄件时间   TEXT COLLATE NOCASE,
  备注       TEXT COLLATE NOCASE,
  其他选项   TEXT COLLATE NOCASE,
  自定义1    TEXT COLLATE NOCASE,
  自定义2    TEXT COLLATE NOCASE,
  自定义3    TEXT COLLATE NOCASE,
  对方已签收 TEXT COLLATE NOCASE
);

CREATE TABLE DMTable (
  CheckTypeID INTEGER DEFAULT 0,
  DMname      TEXT COLLATE NOCASE,
  DMvalue     TEXT COLLATE NOCASE
);

CREATE TABLE DMTable2 (
  类型     TEXT COLLATE NOCASE,
  一级代码 TEXT COLLATE NOCASE,
  二级代码 TEXT COLLATE NOCASE
);

CREATE TABLE coins (
  币种 TEXT COLLATE NOCASE,
  缩写 TEXT COLLATE NOCASE,
  顺序 INTEGER DEFAULT 0
);

CREATE INDEX idx_configtable_cname ON configtable (cname);
CREATE INDEX idx_cktype_id ON CKTypeTable (CheckTypeID);
CREATE INDEX idx_ckcontrol_item ON ckControl (CheckTypeID, CtlName);
CREATE INDEX idx_person_name ON ckPersonalInfoTable (全称);
CREATE INDEX idx_kdd_date ON dataKDDTable (寄件日期);
CREATE INDEX idx_dm_name ON DMTable (DMname, CheckTypeID);
CREATE INDEX idx_dm2_kind ON DMTable2 (类型, 一级代码);
CREATE INDEX idx_kdd_number ON dataKDDTable (快递单号);
CREATE INDEX idx_kdd_sender ON dataKDDTable (寄件单位, 寄件联系人, 总费用);
CREATE INDEX idx_kdd_sender_contact ON dataKDDTable (寄件联系人);
CREATE INDEX idx_kdd_receiver ON dataKDDTable (收件单位, 收件联系人, 总费用);
CREATE INDEX idx_kdd_receiver_contact ON dataKDDTable (收件联系人);
CREATE INDEX idx_kdd_goods ON dataKDDTable (物品内容);
CREATE INDEX idx_kdd_title ON dataKDDTable (票据标题);
CREATE INDEX idx_kdd_fee ON dataKDDTable (总费用);

-- Full-text index of the parties' names on saved waybills, so that a
-- partial search for a sender or receiver of three characters or more
-- ("模糊查询") reads a few index pages instead of every waybill. The trigram
-- tokenizer indexes every run of three characters, which serves substring
-- matches of Chinese names. The index holds no copy of the texts (external
-- content: it reads them from dataKDDTable) and the history search always
-- checks its candidates against the table again, so an index entry left by
-- a deleted waybill can never show up in a result.
-- Inserts and changes keep it current through the triggers below, also when
-- another SQLite program writes the table. Deletions have no trigger on
-- purpose: one would make SQLite delete the table row by row, turning
-- "清空" of 200,000 waybills from one second into more than ten; the
-- program removes the entries of the waybills it deletes itself.
-- A database without this table (made before it existed) is searched by
-- scanning, as before.
CREATE VIRTUAL TABLE dataKDDTable_party USING fts5(
  寄件单位, 寄件联系人, 收件单位, 收件联系人,
  content='dataKDDTable', content_rowid='流水号', tokenize='trigram'
);

CREATE TRIGGER dataKDDTable_party_insert AFTER INSERT ON dataKDDTable BEGIN
  INSERT INTO dataKDDTable_party(rowid, 寄件单位, 寄件联系人, 收件单位, 收件联系人)
  VALUES (new.流水号, new.寄件单位, new.寄件联系人, new.收件单位, new.收件联系人);
END;

CREATE TRIGGER dataKDDTable_party_update AFTER UPDATE OF 寄件单位, 寄件联系人, 收件单位, 收件联系人 ON dataKDDTable BEGIN
  INSERT INTO dataKDDTable_party(dataKDDTable_party, rowid, 寄件单位, 寄件联系人, 收件单位, 收件联系人)
  VALUES ('delete', old.流水号, old.寄件单位, old.寄件联系人, old.收件单位, old.收件联系人);
  INSERT INTO dataKDDTable_party(rowid, 寄件单位, 寄件联系人, 收件单位, 收件联系人)
  VALUES (new.流水号, new.寄件单位, new.寄件联系人, new.收件单位, new.收件联系人);
END;

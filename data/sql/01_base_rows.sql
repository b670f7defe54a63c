-- Rows every installation starts with.
INSERT INTO UserTable (用户名, 密码, 最近登录时间) VALUES ('管理员', '', '');

-- System options, all as a new installation expects them.
INSERT INTO configtable (cname, cvalue) VALUES ('进入系统需验证', 'no');
INSERT INTO configtable (cname, cvalue) VALUES ('客户随使用频度自动排序', 'yes');
INSERT INTO configtable (cname, cvalue) VALUES ('打印前弹出打印机设置', 'no');
INSERT INTO configtable (cname, cvalue) VALUES ('客户资料保存前补充完整', 'no');
INSERT INTO configtable (cname, cvalue) VALUES ('启用默认寄件人', 'yes');
INSERT INTO configtable (cname, cvalue) VALUES ('单位下拉框区分收、发件人', 'yes');

-- The locked bill printer: none until the user locks one, but the row is
-- there, so the start-up does not report a missing setting.
INSERT INTO configtable (cname, cvalue) VALUES ('defaultprinter', '');

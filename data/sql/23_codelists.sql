-- Values of the entry window's drop-down lists, common to all templates
-- (CheckTypeID 0). Lists that only the seller can fill (快递帐号, 自定义1,
-- 自定义2) are left for the code list window.

-- Destination stations: the main hubs. Spelt as in the city list, since
-- the destination can also be copied from the receiver's city.
INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES
  (0, '目的站', '北京市'),
  (0, '目的站', '上海市'),
  (0, '目的站', '天津市'),
  (0, '目的站', '重庆市'),
  (0, '目的站', '广州市'),
  (0, '目的站', '深圳市'),
  (0, '目的站', '杭州市'),
  (0, '目的站', '南京市'),
  (0, '目的站', '苏州市'),
  (0, '目的站', '武汉市'),
  (0, '目的站', '成都市'),
  (0, '目的站', '西安市'),
  (0, '目的站', '郑州市'),
  (0, '目的站', '长沙市'),
  (0, '目的站', '沈阳市');

-- Origin stations: where small online shops mostly ship from.
INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES
  (0, '始发站', '广州市'),
  (0, '始发站', '深圳市'),
  (0, '始发站', '东莞市'),
  (0, '始发站', '杭州市'),
  (0, '始发站', '义乌市'),
  (0, '始发站', '上海市'),
  (0, '始发站', '北京市'),
  (0, '始发站', '泉州市');

INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES
  (0, '物品内容', '文件'),
  (0, '物品内容', '资料'),
  (0, '物品内容', '样品'),
  (0, '物品内容', '服装'),
  (0, '物品内容', '鞋帽'),
  (0, '物品内容', '箱包'),
  (0, '物品内容', '饰品'),
  (0, '物品内容', '化妆品'),
  (0, '物品内容', '电子产品'),
  (0, '物品内容', '数码配件'),
  (0, '物品内容', '书籍'),
  (0, '物品内容', '日用品'),
  (0, '物品内容', '玩具'),
  (0, '物品内容', '茶叶'),
  (0, '物品内容', '食品');

INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES
  (0, '备注', '易碎物品，请轻拿轻放'),
  (0, '备注', '请勿倒置'),
  (0, '备注', '请电话联系后派送'),
  (0, '备注', '请当面验货后签收'),
  (0, '备注', '周末及节假日可派送'),
  (0, '备注', '运费到付');

INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES (0, '国家', '中国');

-- The signature list is delivered so that its name shows in the code list
-- window; the seller replaces the value with their own name.
INSERT INTO DMTable (CheckTypeID, DMname, DMvalue) VALUES (0, '发件人签名', '店主');

-- Currencies, listed by 顺序 from high to low: 人民币 first, then the
-- currencies cross-border sellers meet most often. The weights are one
-- apart so that a single 上移/下移 swaps neighbours; a currency added later
-- starts at 0 and lists last. Codes are ISO 4217 (at most three letters,
-- one per currency).
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('人民币', 'CNY', 17);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('美元', 'USD', 16);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('港币', 'HKD', 15);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('欧元', 'EUR', 14);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('日元', 'JPY', 13);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('英镑', 'GBP', 12);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('新台币', 'TWD', 11);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('澳门元', 'MOP', 10);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('韩元', 'KRW', 9);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('新加坡元', 'SGD', 8);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('澳大利亚元', 'AUD', 7);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('加拿大元', 'CAD', 6);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('瑞士法郎', 'CHF', 5);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('新西兰元', 'NZD', 4);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('泰铢', 'THB', 3);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('马来西亚林吉特', 'MYR', 2);
INSERT INTO coins (币种, 缩写, 顺序) VALUES ('俄罗斯卢布', 'RUB', 1);

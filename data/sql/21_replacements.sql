-- Text replacements applied to a pasted address before recognition, in
-- this order, after the built-in clean-up has already turned full-width
-- colons, commas, hyphens and blanks into plain ones (so the labels below
-- end in a plain ':'). Each one removes something that makes a pattern miss
-- or pick the wrong candidate; none of them may produce 区:, 镇: or a blank
-- inside a number, which the later patterns read as labels or separators.

-- Full-width parentheses: the postcode is found only between '(' ')' or
-- separators, and shop pages print it as （518000）; an area code in （0755）
-- is likewise only read as a telephone with plain parentheses.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '（', '(');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '）', ')');

-- A full-width semicolon between the parts of an order works as a comma.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '；', ',');

-- '#' ends a street address (3栋#502); typed in full width it would not.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '＃', '#');

-- Address labels of shop back-ends. The line break goes in before '地址:',
-- so a longer label would leave its first half (收货, 收件, 详细) alone on
-- the line above, where it competes with the real name.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '收货地址:', '地址:');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '收件地址:', '地址:');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '详细地址:', '地址:');

-- '所在地区:' has become '所在区域:' by now; left in, '所在区' reads as the
-- town (two to four characters ending in 区) and is chosen before the real
-- district. Only the label goes; the province, city and district after it
-- stay, separated by the blank.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '所在区域:', ' ');

-- The name is taken after 姓名:, 收货人: or 联系人: only.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '收件人:', '收货人:');

-- Same as the address labels: the line break before '电话:' would strand
-- '联系' on its own line as a name candidate.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '联系电话:', '电话:');

-- Full-width digits, as typed with the input method in full-width mode:
-- mobile, telephone and postcode are found by plain digits only.
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '０', '0');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '１', '1');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '２', '2');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '３', '3');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '４', '4');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '５', '5');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '６', '6');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '７', '7');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '８', '8');
INSERT INTO DMTable2 (类型, 一级代码, 二级代码) VALUES ('其他字符', '９', '9');

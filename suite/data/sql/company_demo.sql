-- Demo data of the company VXDEMO in its database DEMO. The company's current
-- month (setting sys021) is May 2024; the deposit statuses of that month cover
-- each case of the month batch's status check.

INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB005, MB006, MB007, MB008) VALUES
    ('TRQB58', '银行存款月结批次', 'TRQ', 'B', 'Y', 'N', '銀行存款月結批次', 'Bank Deposit Month-End Batch');

INSERT INTO NOTMA (MA001, MA002, MA003, MA004, MA005, MA006) VALUES
    ('A001', '基本户', 'BOC', '4563-5100-1234-5678', '1', '中国银行北京分行'),
    ('A002', '一般户', 'CMB', '6225-8801-0000-1111', '1', '招商银行上海分行'),
    ('A003', '定期户', 'ICBC', '6222-0200-3333-4444', '2', '工商银行深圳分行');

INSERT INTO NOTMB (MB001, MB002, MB003, MB004) VALUES
    ('A001', 'RMB', '人民币', 'Y'),
    ('A001', 'USD', '美元', 'Y'),
    ('A002', 'RMB', '人民币', 'Y'),
    ('A002', 'HKD', '港币', 'N'),
    ('A003', 'RMB', '人民币', 'Y');

-- May 2024: A001/RMB was run but not confirmed (the batch asks before running
-- again), A001/USD is confirmed and A002/RMB voided (both refused), A003/RMB
-- has no status yet (runs at once).
INSERT INTO NOTTS (TS001, TS002, TS003, TS004, TS005, TS006, TS007, TS008, TS009, TS010, TS011, TS012) VALUES
    ('A001', '202405', 'RMB', 1, '20240503', 500000, 1.35, 562.5, '', '货款', '20240531', 'N'),
    ('A001', '202405', 'USD', 1, '20240510', 20000, 0.35, 5.83, '', '', '20240531', 'Y'),
    ('A002', '202405', 'RMB', 1, '20240506', 80000, 1.35, 90, '', '', '20240531', 'x'),
    ('A003', '202405', 'RMB', 1, '20240501', 1000000, 2.1, 1750, '20250501', '一年定期', '', ''),
    ('A001', '202404', 'RMB', 1, '20240402', 450000, 1.35, 506.25, '', '', '20240430', 'Y');

INSERT INTO TMCMC (MC001, MC002, MC003, MC005) VALUES
    ('TRQB58M', '01', '银行存款月结完成通知', 'TRQB58');
INSERT INTO TMCMD (MD001, MD002, MD003, MD004, MD006, MD007) VALUES
    ('TRQB58M', '01', 1, '6', '通知财务主管',
     '<MD007><Receiver><R1 ID="DS" Name="系统管理员" Type="1" Msg="YNN"/><R2 ID="FIN01" Name="王会计" Mail="wang@example.com" Type="1" Msg="YNY"/></Receiver><Title Value="银行存款月结已完成"/></MD007>||银行存款月结批次已执行完毕，请核对各账户的月结结果。[**********]||TRQB58'),
    ('TRQB58M', '01', 2, '6', '尚未设置内容的通知', NULL);

INSERT INTO VXRMA (MA001, MA002, MA003, MA004, MA005) VALUES
    ('DS', '系统管理员', '13800000000', 'admin@example.com', 'Y'),
    ('FIN01', '王会计', '13900000001', 'wang@example.com', 'Y'),
    ('FIN02', '李出纳', '', 'li@example.com', 'Y');

-- The demo users' passwords (documented demo passwords: DS "ds-demo", FIN01
-- "fin01-demo", FIN02 "fin02-demo"), stored as SCRAM-SHA-256 verifiers.
INSERT INTO VXUSERPW (UP001, UP002) VALUES
    ('DS', 'SCRAM-SHA-256$100000:38K+Hi7v5rtXcT8ezWZQgg==$0g3BD+qbT2eiaZeolLl8ZdAWKa5w/5Ml4v6JEuJDjL8=:KakwIq/8AiW1JMTvBRGecZjF3+ZwPMrxpRmuR4liyvQ='),
    ('FIN01', 'SCRAM-SHA-256$100000:91VmBWcz029AhZZyUnkZIg==$/bxYW6RKElfjKqdsBJDzlggcAtZXhKiCThLuioQqASE=:2TF5ac+64ZObR79Mk5pdeb1pIqqOCg7XC0S0JWRJPaI='),
    ('FIN02', 'SCRAM-SHA-256$100000:1sDo0hOY9m8bzdVloYOURQ==$IJc1MjQspS4UjnyHN0EOJ9OKtDr3Bi1mbuRK5jZOKOQ=:TZXF/G+biabWYhLSyq2lB8w5nL9ZA3XglLOvbwflAyc=');

INSERT INTO VXRINTMA (MA001, MA002, MA003) VALUES
    ('StartupPortal', '是否启用门户', 'N'),
    ('Portal WS', '门户 Web 服务地址', '');

INSERT INTO VXSETTING (SY001, SY002, SY003, SY004) VALUES
    ('VXDEMO', 'Sys001', '1', '日期格式 (1 至 5)'),
    ('VXDEMO', 'Sys002', '/', '日期分隔符'),
    ('VXDEMO', 'VXR002', '示范科技股份有限公司', '公司抬头'),
    ('VXDEMO', 'sys021', '202405', '当前年月'),
    ('VXDEMO', 'SYS007', '', '商品分类方式一名称'),
    ('VXDEMO', 'SYS008', '', '商品分类方式二名称'),
    ('VXDEMO', 'SYS009', '', '商品分类方式三名称'),
    ('VXDEMO', 'SYS010', '', '商品分类方式四名称');

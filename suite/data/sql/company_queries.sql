-- Query definitions of the validator (CHECK) and the lookup window (LOOKUP).
-- Column positions matter: the module reads ADMMB 01 name at 0, log switch at 4
-- and English name at 7; ADMMB 11 the no-direct-run flag at 3; NOTMA 01 the
-- bank name at 5; NOTMB 02 the currency name at 1; the lookups the code at 0
-- and the bank name at 2 (NOTMA) or the currency name at 1 (NOTMB); VXRMA 04
-- id, name, mobile and mail at 0 to 3.

INSERT INTO VXQUERY (QD001, QD002, QD003, QD004, QD005, QD006, QD007) VALUES
    ('CHECK', 'ADMMB', '01', 'COMPANY',
     'SELECT MB002, MB001, MB003, MB004, MB005, MB007, MB006, MB008 FROM $$ADMMB WHERE MB001 = :P1',
     '程序名称;程序代号;子系统;类别;记录日志;繁体名称;禁止直接处理;英文名称', ''),
    ('CHECK', 'ADMMB', '11', 'COMPANY',
     'SELECT MB001, MB002, MB004, MB006 FROM $$ADMMB WHERE MB001 = :P1',
     '程序代号;程序名称;类别;禁止直接处理', ''),
    ('CHECK', 'NOTMA', '01', 'COMPANY',
     'SELECT MA001, MA002, MA003, MA004, MA005, MA006 FROM $$NOTMA WHERE MA001 = :P1',
     '银行编号;账户名称;银行代号;银行账号;账户类别;银行名称', ''),
    ('CHECK', 'NOTMB', '02', 'COMPANY',
     'SELECT MB002, MB003, MB001 FROM $$NOTMB WHERE MB001 = :P1 AND MB002 = :P2 AND MB004 = :P3',
     '币种;币种名称;银行编号', ''),
    ('CHECK', 'GENES', '01', 'SERVER',
     'SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE FROM GENES WHERE NCONDITION = :P1 AND CREATOR = :P2 AND PROGRAMME = :P3',
     '方案名称;创建人;程序代号;创建日期', ''),
    ('LOOKUP', 'NOTMA', '01', 'COMPANY',
     'SELECT MA001, MA002, MA006, MA004 FROM $$NOTMA ORDER BY MA001',
     '银行编号;账户名称;银行名称;银行账号', '银行账号信息查询'),
    ('LOOKUP', 'NOTMB', '01', 'COMPANY',
     'SELECT MB002, MB003 FROM $$NOTMB WHERE MB001 = :P1 AND MB004 = :P2 ORDER BY MB002',
     '币种;币种名称', '币种信息查询'),
    ('LOOKUP', 'VXRMA', '04', 'COMPANY',
     'SELECT MA001, MA002, MA003, MA004 FROM $$VXRMA WHERE MA005 = ''Y'' ORDER BY MA001',
     '用户编号;用户名称;手机号码;邮箱地址', '系统用户查询');

-- The portal users of the demo company VXDEMO: the system users DS and FIN01,
-- two users of the portal only, and one who is no longer listed.
INSERT INTO VXPORTALUSER (PU001, PU002, PU003, PU004, PU005, PU006) VALUES
    ('VXDEMO', 'DS', '系统管理员', '系統管理員', 'System administrator', 'Y'),
    ('VXDEMO', 'FIN01', '王会计', '王會計', 'Accountant Wang', 'Y'),
    ('VXDEMO', 'P0001', '张经理', '張經理', 'Manager Zhang', 'Y'),
    ('VXDEMO', 'P0002', '刘主管', '劉主管', 'Supervisor Liu', 'Y'),
    ('VXDEMO', 'P0003', '赵离职', '趙離職', 'Former Zhao', 'N');

-- The portal's user table, in the server database: the portal service
-- (suite/portal, vxportal) answers an organization's listed users from it.
CREATE TABLE VXPORTALUSER (
    PU001 VARCHAR(10) NOT NULL,              -- organization (company id)
    PU002 VARCHAR(20) NOT NULL,              -- portal user id
    PU003 VARCHAR(60) NOT NULL DEFAULT '',   -- name, simplified Chinese
    PU004 VARCHAR(60) NOT NULL DEFAULT '',   -- name, traditional Chinese ('' takes PU003)
    PU005 VARCHAR(60) NOT NULL DEFAULT '',   -- name, English ('' takes PU003)
    PU006 VARCHAR(1)  NOT NULL DEFAULT 'Y',  -- Y listed, N not listed
    PRIMARY KEY (PU001, PU002)
);

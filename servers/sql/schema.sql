-- Stock-transfer documents and what they refer to. Written for both SQLite and
-- PostgreSQL. Names are stored as UTF-8; their lengths in the application's GBK code
-- page (two bytes a Chinese character) must fit the fields the servers deliver.

CREATE TABLE ckdm (            -- warehouses
    ckdm00 VARCHAR(2) PRIMARY KEY,
    ckmc00 VARCHAR(30) NOT NULL
);

CREATE TABLE rydm (            -- staff
    rydm00 VARCHAR(8) PRIMARY KEY,
    rymc00 VARCHAR(8) NOT NULL
);

CREATE TABLE spdm (            -- products
    spdm00 VARCHAR(8) PRIMARY KEY,
    spmc00 VARCHAR(30) NOT NULL,
    splb00 VARCHAR(2)
);

CREATE TABLE xstykfp1 (        -- transfer document headers
    dhao00 DOUBLE PRECISION PRIMARY KEY,
    ywrq00 TIMESTAMP,          -- business date and clerk
    ywry00 VARCHAR(8),
    ycckrq TIMESTAMP,          -- left the sending warehouse
    ycckry VARCHAR(8),
    yrckrq TIMESTAMP,          -- entered the receiving warehouse
    yrckry VARCHAR(8),
    cwrq00 TIMESTAMP,          -- booked by accounting
    cwry00 VARCHAR(8),
    ycckdm VARCHAR(2) REFERENCES ckdm,
    yrckdm VARCHAR(2) REFERENCES ckdm,
    beizhu VARCHAR(50),
    fbbj00 VARCHAR(1),
    pzny00 VARCHAR(6),         -- voucher month and number
    pzh000 DOUBLE PRECISION
);

CREATE TABLE xstykfp2 (        -- transfer document body rows
    dhao00 DOUBLE PRECISION NOT NULL REFERENCES xstykfp1,
    xhao00 INTEGER NOT NULL,   -- line number, the printing order
    spdm00 VARCHAR(8) NOT NULL REFERENCES spdm,
    sl0000 DOUBLE PRECISION NOT NULL,
    djia00 DOUBLE PRECISION,
    je0000 DOUBLE PRECISION,
    PRIMARY KEY (dhao00, xhao00)
);

CREATE TABLE gsxx (            -- company information
    gsdm00 VARCHAR(4) PRIMARY KEY,
    gsmc00 VARCHAR(60) NOT NULL,
    gsdz00 VARCHAR(80),
    dhua00 VARCHAR(20),
    swdjh0 VARCHAR(20),
    khyh00 VARCHAR(60),
    yhzh00 VARCHAR(30)
);

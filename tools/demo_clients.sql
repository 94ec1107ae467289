-- The loop that writes the sample clients of one block, run as one statement by
-- tarvelion-db demo. The generator replaces each %NAME% with a number, a date literal, a
-- DECODE over the catalogue it has just written or over its fixed word lists, or the step of
-- the random number generator (%RND%); nothing in it comes from outside the program.
EXECUTE BLOCK AS
DECLARE K INTEGER;
DECLARE X BIGINT;
DECLARE R INTEGER;
DECLARE G INTEGER;
DECLARE I INTEGER;
DECLARE J INTEGER;
DECLARE N INTEGER;
DECLARE V INTEGER;
DECLARE CID INTEGER;
DECLARE AID INTEGER;
DECLARE MGR INTEGER;
DECLARE LN VARCHAR(100);
DECLARE FN VARCHAR(100);
DECLARE MN VARCHAR(100);
DECLARE LAT VARCHAR(250);
DECLARE PHONE VARCHAR(250);
DECLARE EMAIL VARCHAR(250);
DECLARE BD DATE;
DECLARE ADDR VARCHAR(2000);
DECLARE PNUM VARCHAR(100);
DECLARE PDATE DATE;
DECLARE PISS VARCHAR(2000);
DECLARE CMT VARCHAR(2000);
DECLARE ACT INTEGER;
DECLARE D0 INTEGER;
DECLARE REG TIMESTAMP;
DECLARE T TIMESTAMP;
DECLARE T2 TIMESTAMP;
DECLARE BAL NUMERIC(18,2);
DECLARE PR NUMERIC(18,2);
DECLARE SPR NUMERIC(18,2);
DECLARE PAY NUMERIC(18,2);
DECLARE NP INTEGER;
DECLARE DEBTOR INTEGER;
DECLARE PK INTEGER;
DECLARE SID INTEGER;
DECLARE RID INTEGER;
DECLARE CNT INTEGER;
DECLARE USED INTEGER;
DECLARE NS INTEGER;
DECLARE S1 INTEGER;
DECLARE S2 INTEGER;
DECLARE S3 INTEGER;
DECLARE S4 INTEGER;
DECLARE R1 INTEGER;
DECLARE R2 INTEGER;
DECLARE R3 INTEGER;
DECLARE R4 INTEGER;
DECLARE NV INTEGER;
DECLARE SPAN INTEGER;
DECLARE STP INTEGER;
DECLARE DAYS INTEGER;
DECLARE LASTT TIMESTAMP;
DECLARE OPENV INTEGER;
DECLARE PID INTEGER;
DECLARE LINK INTEGER;
BEGIN
  K = %FIRST%;
  WHILE (K < %LAST%) DO
  BEGIN
    X = MOD(%SEED% + K * 1000003, 2147483648);
    %RND% %RND% %RND%

    -- the person
    %RND% G = 1 + MOD(R, 2);
    %RND% I = MOD(R, %NSURNAMES%);
    IF (G = 1) THEN
    BEGIN
      LN = %MSURNAME%;
      LAT = %MSURNAME_LAT%;
      %RND% J = MOD(R, %NMALE%);
      FN = %MNAME%;
      LAT = LAT || '.' || %MNAME_LAT%;
    END
    ELSE
    BEGIN
      LN = %FSURNAME%;
      LAT = %FSURNAME_LAT%;
      %RND% J = MOD(R, %NFEMALE%);
      FN = %FNAME%;
      LAT = LAT || '.' || %FNAME_LAT%;
    END
    %RND% I = MOD(R, %NPATRONYMICS%);
    MN = IIF(G = 1, %MPATRONYMIC%, %FPATRONYMIC%);
    %RND% PHONE = '+7 (9' || LPAD(CAST(MOD(R, 100) AS VARCHAR(3)), 2, '0') || ') ';
    %RND% PHONE = PHONE || LPAD(CAST(MOD(R, 1000) AS VARCHAR(4)), 3, '0') || '-';
    %RND% PHONE = PHONE || LPAD(CAST(MOD(R, 100) AS VARCHAR(3)), 2, '0') || '-'
      || LPAD(CAST(MOD(R / 100, 100) AS VARCHAR(3)), 2, '0');
    %RND% EMAIL = '';
    IF (MOD(R, 100) < 85) THEN
    BEGIN
      EMAIL = LAT || IIF(MOD(R / 100, 3) = 0, '', CAST(1 + MOD(R / 300, 99) AS VARCHAR(3)));
      %RND% EMAIL = EMAIL || '@' || %MAILDOMAIN%;
    END
    %RND% BD = DATE '1900-01-01';
    IF (MOD(R, 100) >= 8) THEN
    BEGIN
      %RND% BD = DATEADD(-(5840 + MOD(R, 19710)) DAY TO %TODAY%);
    END
    %RND% ADDR = '';
    IF (MOD(R, 100) >= 5) THEN
    BEGIN
      %RND% ADDR = %CITY% || ', ';
      %RND% ADDR = ADDR || %STREET% || ', д. ' || CAST(1 + MOD(R / 30, 120) AS VARCHAR(4));
      %RND% ADDR = ADDR || IIF(MOD(R, 5) = 0, ', корп. ' || CAST(1 + MOD(R / 5, 4) AS VARCHAR(2)), '')
        || ', кв. ' || CAST(1 + MOD(R / 20, 300) AS VARCHAR(4));
    END
    %RND% PNUM = '';
    PDATE = DATE '1900-01-01';
    PISS = '';
    IF (MOD(R, 100) >= 10) THEN
    BEGIN
      %RND% PNUM = '45 ' || LPAD(CAST(MOD(R, 100) AS VARCHAR(3)), 2, '0') || ' ';
      %RND% I = MOD(R, 1000);
      %RND% PNUM = PNUM || LPAD(CAST(I * 1000 + MOD(R, 1000) AS VARCHAR(7)), 6, '0');
      %RND% PDATE = DATEADD(-(30 + MOD(R, 7000)) DAY TO %TODAY%);
      IF (BD > DATE '1900-01-01' AND PDATE < DATEADD(14 YEAR TO BD)) THEN
        PDATE = DATEADD(14 YEAR TO BD);
      %RND% PISS = %ISSUER%;
    END
    %RND% CMT = %COMMENT%;
    %RND% ACT = IIF(MOD(R, 100) < 5, 0, 1);
    %RND% MGR = 1 + MOD(R, 2);
    %RND% D0 = 60 + MOD(R, 700);
    %RND% REG = DATEADD(9 * 60 + MOD(R, 660) MINUTE TO DATEADD(-D0 DAY TO %BASE%));
    %RND% REG = DATEADD(MOD(R, 30000) * 2 MILLISECOND TO REG);
    INSERT INTO CLIENTS (LAST_NAME, FIRST_NAME, MIDDLE_NAME, PHONE, EMAIL, BIRTHDAY, GENDER,
      ADDRESS, PASSPORT_NUMBER, PASSPORT_DATE, PASSPORT_ISSUE, COMMENTS, IS_ACTIVE, CREATED_TIME,
      CREATED_BY, IS_DELETED, SUMMA)
    VALUES (:LN, :FN, :MN, :PHONE, :EMAIL, :BD, :G, :ADDR, :PNUM, :PDATE, :PISS, :CMT, :ACT, :REG,
      :MGR, 0, 0)
    RETURNING ID INTO :CID;

    -- purchases, each paid for first (a few clients owe for the last one)
    BAL = 0;
    NS = 0;
    S1 = 0; S2 = 0; S3 = 0; S4 = 0;
    R1 = 0; R2 = 0; R3 = 0; R4 = 0;
    %RND% NP = 1 + MOD(R, 3) + IIF(MOD(R / 3, 4) = 0, 1, 0);
    %RND% DEBTOR = IIF(MOD(R, 100) < 4, 1, 0);
    I = 0;
    WHILE (I < NP) DO
    BEGIN
      %RND% T = DATEADD(5 + MOD(R, 25) MINUTE TO REG);
      IF (I > 0) THEN
      BEGIN
        %RND% T = DATEADD(9 * 60 + MOD(R, 660) MINUTE TO DATEADD(-(D0 - I * (D0 / NP)) DAY TO %BASE%));
      END
      %RND% T = DATEADD(MOD(R, 30000) * 2 MILLISECOND TO T);
      %RND% MGR = 1 + MOD(R, 2);
      %RND% PK = IIF(MOD(R, 100) < 30, 1 + MOD(R / 100, %NPACKETS%), 0);
      IF (PK > 0) THEN
        PR = %PACKET_PRICE%;
      ELSE
      BEGIN
        %RND% SID = %SELLABLE%;
        PR = %PRICE_BY_SID%;
      END
      IF (BAL < PR AND NOT (DEBTOR = 1 AND I = NP - 1)) THEN
      BEGIN
        %RND% PAY = CEIL((PR - BAL) / 500) * 500 + 500 * MOD(R, 3);
        %RND% CMT = %PAYMENT_COMMENT%;
        T2 = DATEADD(-(1 + MOD(R / 4, 4)) MINUTE TO T);
        INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, CREATED_BY, COMMENTS, CREATED_TIME)
        VALUES (:CID, :PAY, :MGR, :CMT, :T2);
        BAL = BAL + PAY;
      END
      BAL = BAL - PR;
      N = 1;
      IF (PK > 0) THEN
      BEGIN
        V = %PACKET_ID%;
        INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_PACKET, ID_SERVICE, SUMMA, ID_MANAGER, START_TIME,
          COMMENTS, CREATED_TIME)
        VALUES (:CID, :V, 0, :PR, :MGR, :T, '', :T)
        RETURNING ID INTO :PID;
        N = %PACKET_SIZE%;
      END
      J = 1;
      WHILE (J <= N) DO
      BEGIN
        IF (PK > 0) THEN
        BEGIN
          -- a packet's service gives the catalogue's uses and ends with the packet (the trigger
          -- takes the end from the packet's row)
          SID = %PACKET_SERVICE%;
          SPR = %PRICE_BY_SID%;
          CNT = %COUNT_BY_SID%;
          %RND% USED = IIF(CNT > 0, MOD(R, CNT + 1), MOD(R, 15));
          LINK = PID;
        END
        ELSE
        BEGIN
          LINK = NULL;
          SPR = PR;
          CNT = %COUNT_BY_SID%;
          %RND% USED = IIF(CNT > 0, IIF(I < NP - 1, CNT, MOD(R, CNT + 1)), MOD(R, 25));
        END
        RID = %ROOM_BY_SID%;
        T2 = DATEADD(J MILLISECOND TO T);
        INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, ID_MANAGER, START_TIME,
          COMMENTS, CREATED_TIME, COUNT_INIT, COUNT_USED, ID_PACKET_PURCHASE)
        VALUES (:CID, :SID, 0, :SPR, :MGR, :T, '', :T2, :CNT, :USED, :LINK);
        IF (NS < 4 AND SID <> S1 AND SID <> S2 AND SID <> S3 AND SID <> S4) THEN
        BEGIN
          NS = NS + 1;
          IF (NS = 1) THEN BEGIN S1 = SID; R1 = RID; END
          ELSE IF (NS = 2) THEN BEGIN S2 = SID; R2 = RID; END
          ELSE IF (NS = 3) THEN BEGIN S3 = SID; R3 = RID; END
          ELSE BEGIN S4 = SID; R4 = RID; END
        END
        J = J + 1;
      END
      I = I + 1;
    END

    -- closed visits on distinct days between the registration and yesterday, then for about
    -- 3 clients in 100 an open one today; few statements per visit, as this is the hot loop
    %RND% NV = 24 + MOD(R, 13);
    SPAN = D0 - 1;
    STP = SPAN / NV;
    OPENV = 0;
    J = 0;
    WHILE (J <= NV) DO
    BEGIN
      %RND%
      IF (J < NV) THEN
      BEGIN
        DAYS = D0 - 1 - (J * SPAN) / NV - MOD(R, STP);
        T = DATEADD(7 * 60 + MOD(R / 32, 840) MINUTE TO DATEADD(-DAYS DAY TO %BASE%));
        %RND%
        T = DATEADD(MOD(R, 60000) MILLISECOND TO T);
        T2 = DATEADD(60 + MOD(R / 64, 121) MINUTE TO T);
      END
      ELSE
      BEGIN
        IF (MOD(R, 1000) >= 30) THEN
          LEAVE;
        T = DATEADD(-MOD(R / 1000, 120) MINUTE TO %NOW%);
        %RND%
        T = DATEADD(-MOD(R, 60000) MILLISECOND TO T);
        IF (T < %BASE%) THEN
          T = %BASE%;
        T2 = NULL;
        OPENV = 1;
      END
      MGR = 1 + MOD(R / 4096, 2);
      INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME, ID_MANAGER, CREATED_TIME)
      VALUES (:CID, 1, :T, :T2, :MGR, :T)
      RETURNING ID INTO :AID;
      LASTT = T;
      V = 1 + MOD(R / 8, NS);
      SID = DECODE(V, 1, S1, 2, S2, 3, S3, S4);
      RID = DECODE(V, 1, R1, 2, R2, 3, R3, R4);
      INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION, ID_ROOM, CREATED_BY,
        CREATED_TIME)
      VALUES (:CID, :SID, :AID, :RID, :MGR, :T);
      IF (NS > 1 AND MOD(R / 128, 10) < 3) THEN
      BEGIN
        V = 1 + MOD(V, NS);
        SID = DECODE(V, 1, S1, 2, S2, 3, S3, S4);
        RID = DECODE(V, 1, R1, 2, R2, 3, R3, R4);
        INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION, ID_ROOM, CREATED_BY,
          CREATED_TIME)
        VALUES (:CID, :SID, :AID, :RID, :MGR, :T);
      END
      J = J + 1;
    END

    UPDATE CLIENTS SET SUMMA = :BAL, LAST_VISIT_TIME = :LASTT, LAST_VISIT_CREATED = :LASTT,
      OPEN_VISITS = :OPENV
    WHERE ID = :CID;
    K = K + 1;
  END
END

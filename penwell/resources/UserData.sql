-- Schema of "UserData.db": application settings, window positions, paragraph icons, histories,
-- book covers and the FAQ entries.
CREATE TABLE "T_SysConf" ("Idt" TEXT, "Value" TEXT, "Data" BLOB);
CREATE INDEX "IX_SysConf_Idt" ON "T_SysConf" ("Idt");

CREATE TABLE "T_WndPos" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "Idt" TEXT, "x" INTEGER, "y" INTEGER, "width" INTEGER, "height" INTEGER);
CREATE INDEX "IX_WndPos_Idt" ON "T_WndPos" ("Idt");

CREATE TABLE "T_TmpS" ("Idt" TEXT, "Image_Page_R" BLOB);
CREATE INDEX "IX_TmpS_Idt" ON "T_TmpS" ("Idt");

CREATE TABLE "T_IconS" ("Idt" TEXT, "width" INTEGER, "height" INTEGER, "FileTitle" TEXT, "DateTime" TEXT, "IconData" BLOB);
CREATE INDEX "IX_IconS_Idt" ON "T_IconS" ("Idt");

CREATE TABLE "T_FontHistory" ("FontName" TEXT, "DateTime" TEXT);

CREATE TABLE "T_HelpS" ("Idt" TEXT, "Disp" TEXT, "Url" TEXT);
CREATE INDEX "IX_HelpS_Idt" ON "T_HelpS" ("Idt");

CREATE TABLE "T_ColorHistory" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "A" INTEGER, "R" INTEGER, "G" INTEGER, "B" INTEGER, "DateTime" TEXT);

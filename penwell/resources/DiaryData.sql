-- Schema of "DiaryData.db", the empty book: pages, text boxes, pictures, labels, the book's template
-- and its settings. T_WndPos is added by the program's schema upgrade at the book's first login.
CREATE TABLE "T_SysConf" ("Idt" TEXT, "Value" TEXT, "Data" BLOB);
CREATE INDEX "IX_SysConf_Idt" ON "T_SysConf" ("Idt");

CREATE TABLE "T_PageS" ("Idt" TEXT, "CreateDateTime" TEXT, "UpdateDateTime" TEXT, "ImageExt" TEXT, "ImageShot" BLOB);
CREATE INDEX "IX_PageS_Idt" ON "T_PageS" ("Idt");

CREATE TABLE "T_RichEditS" ("Idt" TEXT, "IdtPage" TEXT, "x" INTEGER, "y" INTEGER, "width" INTEGER, "height" INTEGER,
    "Alpha" INTEGER, "AutoChangeLine" INTEGER, "AutoExternWH" INTEGER, "IsEnableUrl" INTEGER, "Text" TEXT,
    "UpdateDateTime" TEXT, "RtfData" BLOB);
CREATE INDEX "IX_RichEditS_Idt" ON "T_RichEditS" ("Idt");
CREATE INDEX "IX_RichEditS_IdtPage" ON "T_RichEditS" ("IdtPage");

CREATE TABLE "T_PageImageS" ("Idt" TEXT, "IdtPage" TEXT, "x" INTEGER, "y" INTEGER, "width" INTEGER, "height" INTEGER,
    "Alpha" INTEGER, "ImageExt" TEXT, "ImageData" BLOB);
CREATE INDEX "IX_PageImageS_Idt" ON "T_PageImageS" ("Idt");
CREATE INDEX "IX_PageImageS_IdtPage" ON "T_PageImageS" ("IdtPage");

CREATE TABLE "T_LabelS" ("Disp" TEXT, "Color" INTEGER, "UpdateDateTime" TEXT);

CREATE TABLE "T_PageLabelS" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "IdtPage" TEXT, "DispLabel" TEXT, "Color" INTEGER, "UpdateDateTime" TEXT);
CREATE INDEX "IX_PageLabelS_IdtPage" ON "T_PageLabelS" ("IdtPage");

CREATE TABLE "T_TmpS" ("Idt" TEXT, "Image_Page_R" BLOB);
CREATE INDEX "IX_TmpS_Idt" ON "T_TmpS" ("Idt");

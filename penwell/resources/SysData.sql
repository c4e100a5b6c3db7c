-- Schema of "SysData.db": the catalogue of page templates (its pictures are drawn by the build).
CREATE TABLE "T_TmpS" ("Idt" TEXT, "Image_Page_R" BLOB);
CREATE INDEX "IX_TmpS_Idt" ON "T_TmpS" ("Idt");

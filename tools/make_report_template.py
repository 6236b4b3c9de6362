#!/usr/bin/env python3
"""Writes the report template shipped beside the program:
shipped/实验模板/新建/默认实验报告.odt, an OpenDocument text with the two
placeholders the report fills: the experiment's name ("<实验名称>") and the
paragraph below which the windows' pictures go ("实验结果、数据分析").

Run from the source root: python3 tools/make_report_template.py
The output is byte-for-byte the same on every run (fixed time stamps)."""
import os
import zipfile

OUT = os.path.join("shipped", "实验模板", "新建", "默认实验报告.odt")
STAMP = (2024, 1, 1, 0, 0, 0)

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"')

CONTENT = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS}>
 <office:automatic-styles/>
 <office:body>
  <office:text>
   <text:h text:style-name="Title" text:outline-level="1">实验报告</text:h>
   <text:p text:style-name="Standard">实验名称：&lt;实验名称&gt;</text:p>
   <text:p text:style-name="Standard">班级：　　　　姓名：　　　　日期：</text:p>
   <text:h text:style-name="Heading" text:outline-level="2">实验目的</text:h>
   <text:p text:style-name="Standard"/>
   <text:h text:style-name="Heading" text:outline-level="2">实验器材</text:h>
   <text:p text:style-name="Standard"/>
   <text:h text:style-name="Heading" text:outline-level="2">实验步骤</text:h>
   <text:p text:style-name="Standard"/>
   <text:h text:style-name="Heading" text:outline-level="2">实验结果、数据分析</text:h>
   <text:p text:style-name="Standard"/>
   <text:h text:style-name="Heading" text:outline-level="2">实验结论</text:h>
   <text:p text:style-name="Standard"/>
  </office:text>
 </office:body>
</office:document-content>
'''

STYLES = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles {NS}>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:text-properties fo:font-size="12pt" style:font-size-asian="12pt"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph">
   <style:paragraph-properties fo:margin-bottom="0.2cm"/>
  </style:style>
  <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.4cm"/>
   <style:text-properties fo:font-size="20pt" fo:font-weight="bold"
     style:font-size-asian="20pt" style:font-weight-asian="bold"/>
  </style:style>
  <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:margin-top="0.4cm"/>
   <style:text-properties fo:font-size="14pt" fo:font-weight="bold"
     style:font-size-asian="14pt" style:font-weight-asian="bold"/>
  </style:style>
 </office:styles>
</office:document-styles>
'''

MANIFEST = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.text"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
'''


def entry(name, compressed):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED if compressed else zipfile.ZIP_STORED
    info.external_attr = 0o644 << 16
    return info


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with zipfile.ZipFile(OUT, "w") as odt:
        odt.writestr(entry("mimetype", False), "application/vnd.oasis.opendocument.text")
        odt.writestr(entry("content.xml", True), CONTENT)
        odt.writestr(entry("styles.xml", True), STYLES)
        odt.writestr(entry("META-INF/manifest.xml", True), MANIFEST)


if __name__ == "__main__":
    main()

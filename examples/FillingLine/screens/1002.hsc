<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="Text" PartName="公共标题">
		<General Area="10 440 200 470" Desc="公共标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="27" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x800000 0" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="通讯状态">
		<General Area="600 440 630 470" Desc="通讯" BitAddr="HSX10.0" FigureFile="lamp_001.zek" BorderColor="0x0 0" />
		<Label Status="0" LaIndexID="28" Bold="0" Pattern="1" FrnColor="0xff 0" BgColor="0xff 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="29" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
</ScrInfo>

<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="RecipeDisp" PartName="配方表">
		<General Area="10 10 630 200" Desc="配方表" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="8" />
	</PartInfo>
	<PartInfo PartType="RecipeTrans" PartName="下载配方">
		<General Area="10 210 130 250" Desc="下载" WordAddr="HDW400" TransType="1" FigureFile="fs_002.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
		<Label Status="0" LaIndexID="20" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="RecipeTrans" PartName="上传配方">
		<General Area="150 210 270 250" Desc="上传" WordAddr="HDW400" TransType="0" FigureFile="fs_002.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
		<Label Status="0" LaIndexID="21" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="DownList" PartName="产品选择">
		<General Area="300 210 460" Desc="产品" WordAddr="HDW401" DataFormat="4" CharSize="16 16" LaFrnColor="0xffffff -1" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" LineSpace="0" TriggMode="0" IsUseUserAuthority="0" IsCtrlStaTextByAddr="0" />
		<Label Status="0" LaIndexID="22" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="23" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="2" LaIndexID="24" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="CmpFuncFunc" PartName="一键启动">
		<General Area="480 210 620 250" Desc="一键启动" Timer="0" TriggAddr="" Trigger="0" IsLoop="1" Advanced="1" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
		<Label FunType="0" DstBitAddr="HDX10.0" />
		<Label FunType="5" DataFormat="6" nNuCount="0" AimAddr="HDW105" CopyWordLen="1" LConst="40000" />
		<Label FunType="4" SubType="0" ScreenNo="2" />
		<Label FunType="7" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="确认键">
		<General Area="480 260 560 300" Desc="确认" KeyCode="13" KeyText="OK" CharSize="16 16" FigureFile="key_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" />
		<Label Status="0" LaIndexID="25" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Grid" PartName="配方网格">
		<General Area="10 260 460 430" Desc="网格" Pattern="-1" Transparent="0" RowCount="5" ColCount="4" LineType="7" BorderLineType="0" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" />
		<GridHead HasRowHead="1" HasColHead="0" CustomWidth="0" RowHeadHeight="20" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="返回">
		<General Area="530 440 630 475" Desc="返回" ScrSwitch="1" FuncFunc="0" ScreenNo="1" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="19" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
</ScrInfo>

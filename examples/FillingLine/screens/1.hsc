<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<Script>
		<InitialAction>HDW100 = 250;
HDW101 = 0;</InitialAction>
		<TimerAction>
			<Timer Interval="10">HDW101 = HDW101 + 1;</Timer>
		</TimerAction>
		<TrigAction>
			<Trigger Action="1" BitAddr="HDX10.0">HDW102 = 0;</Trigger>
		</TrigAction>
	</Script>
	<PartInfo PartType="Text" PartName="标题">
		<General Area="120 8 520 48" Desc="标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="0" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="24 24" LaFrnColor="0x800000 0" />
	</PartInfo>
	<PartInfo PartType="Bitmap" PartName="公司标志">
		<General Area="10 8 110 48" Desc="logo" BmpIndex="1" BorderColor="0xffffff 0" />
		<MoveZoom MoveAddrMZ="" DataFormatMZ="0" />
	</PartInfo>
	<PartInfo PartType="DateDisplay" PartName="日期">
		<General Area="450 56 550 80" Desc="日期" DateFormat="0" CharSize="12 24" Align="1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" />
	</PartInfo>
	<PartInfo PartType="TimeDisplay" PartName="时间">
		<General Area="555 56 635 80" Desc="时间" TimeFormat="0" CharSize="12 24" Align="1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="1" DispDirect="0" />
	</PartInfo>
	<PartInfo PartType="BitSwitch" PartName="启动按钮">
		<General Area="40 100 160 150" Desc="启动" BitAddr="HDX10.0" WriteBitAddr="HDX10.0" SwitchType="2" FigureFile="bs_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" UseGlint="1" Glintfrq="0" UseShowHide="0" IsHideAllTime="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="1" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="2" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="运行指示">
		<General Area="180 100 230 150" Desc="运行" BitAddr="HDX10.0" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="BitSwitch" PartName="急停">
		<General Area="260 100 380 150" Desc="急停" BitAddr="LB10" WriteBitAddr="LB10" SwitchType="3" FigureFile="bs_002.zek" BorderColor="0x0 0" DispDirect="1" UseTrigger="1" TrigBitAddr="HDX10.1" TrigBitState="1" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="5" Bold="0" Pattern="1" FrnColor="0xff 0" BgColor="0xff 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="5" Bold="0" Pattern="1" FrnColor="0xff 0" BgColor="0xffffff 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="生产监控">
		<General Area="40 380 160 430" Desc="生产监控" ScrSwitch="1" FuncFunc="0" ScreenNo="2" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="6" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="报警记录">
		<General Area="180 380 300 430" Desc="报警记录" ScrSwitch="1" FuncFunc="0" ScreenNo="3" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="7" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="趋势曲线">
		<General Area="320 380 440 430" Desc="趋势曲线" ScrSwitch="1" FuncFunc="0" ScreenNo="4" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="8" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="配方管理">
		<General Area="460 380 580 430" Desc="配方管理" ScrSwitch="1" FuncFunc="0" ScreenNo="5" FigureFile="fs_001.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" DispDirect="0" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="9" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="FunctionSwitch" PartName="参数设置">
		<General Area="460 100 580 150" Desc="参数设置" ScrSwitch="0" FuncFunc="2" ScreenNo2="6" PointPos="3" PopupScreenType="0" PopupCloseWithParent="1" FigureFile="fs_002.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" KbdPos="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="10" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Line" PartName="分隔线">
		<General Area="10 60 630 62" StartPt="10 60" EndPt="630 60" LineColor="0x800000 0" LineType="5" LineWidth="1" />
	</PartInfo>
	<PartInfo PartType="GroupPart" PartName="状态面板">
		<PartInfo PartType="Rect" PartName="面板底框">
			<General Area="30 180 330 350" LineColor="0x800000 0" LineType="0" LineWidth="1" FrnColor="0xf0f0f0 0" BgColor="0xf0f0f0 0" Pattern="1" IsCorlorAddr="0" ColorAddrR="HDW150" />
		</PartInfo>
		<PartInfo PartType="Text" PartName="面板标题">
			<General Area="40 185 320 210" Desc="面板标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
			<Label Status="0" LaIndexID="11" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x800000 0" />
		</PartInfo>
		<PartInfo PartType="Numeric" PartName="当前产量">
			<General Area="40 220 200 250" Desc="产量" WordAddr="HDW200" WriteAddr="HDW200" IsInput="0" nuCount="1" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" KbdPos="0" />
			<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="6 0" DispType="0" DataLimit="0 99999" CharSize="16 16" Align="2" IsInputDefault="0" />
			<Extension Buzzer="0" TouchState="0" />
		</PartInfo>
	</PartInfo>
</ScrInfo>
